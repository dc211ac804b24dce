# list(APPEND QX_PRODUCT_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/master/xxx_test.cpp)
list(APPEND QX_PRODUCT_TESTS
  ${CMAKE_CURRENT_SOURCE_DIR}/master/pds_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/master/menu_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/master/nutpuery_test.cpp)
