# code tables, currencies, employees, customers and suppliers
list(APPEND QX_MASTER_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/master_form.cpp ${CMAKE_CURRENT_SOURCE_DIR}/master_form.h
  ${CMAKE_CURRENT_SOURCE_DIR}/partner_form.cpp ${CMAKE_CURRENT_SOURCE_DIR}/partner_form.h
  ${CMAKE_CURRENT_SOURCE_DIR}/uni_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/uni_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/dep_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/dep_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/glo_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/glo_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/sen_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sen_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/stk_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/stk_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/pro_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/pro_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/mou_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/mou_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/nutrition_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/nutrition_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/com_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/com_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/cur_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/cur_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/emp_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/emp_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/cus_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/cus_unit.h
  ${CMAKE_CURRENT_SOURCE_DIR}/mak_unit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/mak_unit.h
)
