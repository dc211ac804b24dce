# code tables, currencies, employees, customers and suppliers
list(APPEND QX_MASTER_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/master_placeholder.cpp)
