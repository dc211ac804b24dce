# list(APPEND QX_MASTER_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/master/xxx_test.cpp)
list(APPEND QX_MASTER_TESTS
  ${CMAKE_CURRENT_SOURCE_DIR}/master/master_fixture.h
  ${CMAKE_CURRENT_SOURCE_DIR}/master/codes_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/master/cur_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/master/emp_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/master/partner_test.cpp)
