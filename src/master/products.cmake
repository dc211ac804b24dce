# products, dish menu, nutrition query
list(APPEND QX_MASTER_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/pds_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/pds_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/menu_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/menu_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/nutpuery_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/nutpuery_unit.h)
list(APPEND QX_MASTER_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/master_windows.cpp ${CMAKE_CURRENT_SOURCE_DIR}/master_windows.h)
