# The demo's data archive quelfor.vxq and its info text file_id.diz, both beside the program in this build
# folder (the program opens them in its working directory). The archive holds every file under data/ by its
# path there, and the files our tools make at build time; it is made again when any of them changes.
set(QUELFOR_DATA_DIR ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(QUELFOR_MADE_DIR ${CMAKE_CURRENT_BINARY_DIR}/made)
set(QUELFOR_ARCHIVE ${CMAKE_CURRENT_BINARY_DIR}/quelfor.vxq)
set(QUELFOR_INFO ${CMAKE_CURRENT_BINARY_DIR}/file_id.diz)

file(GLOB_RECURSE quelfor_data_files CONFIGURE_DEPENDS RELATIVE ${QUELFOR_DATA_DIR} ${QUELFOR_DATA_DIR}/*)
list(SORT quelfor_data_files)
set(quelfor_pack_sources "")
set(quelfor_pack_depends "")
foreach(file ${quelfor_data_files})
  list(APPEND quelfor_pack_sources "${file}=${QUELFOR_DATA_DIR}/${file}")
  list(APPEND quelfor_pack_depends ${QUELFOR_DATA_DIR}/${file})
endforeach()

# quelfor_made(NAME PATH): a file made at build time, packed under NAME.
macro(quelfor_made name path)
  list(APPEND quelfor_pack_sources "${name}=${path}")
  list(APPEND quelfor_pack_depends ${path})
endmacro()

include(${CMAKE_CURRENT_SOURCE_DIR}/MadeData.cmake OPTIONAL)

# The packing list, one NAME=PATH a line, for the test that packs it again and expects the same bytes.
string(REPLACE ";" "\n" quelfor_pack_list "${quelfor_pack_sources}")
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/quelfor-pack.txt CONTENT "${quelfor_pack_list}\n")

add_custom_command(OUTPUT ${QUELFOR_ARCHIVE}
                   COMMAND quelfor-pack ${QUELFOR_ARCHIVE} ${quelfor_pack_sources}
                   DEPENDS quelfor-pack ${quelfor_pack_depends}
                   COMMENT "Packing the demo's data into quelfor.vxq"
                   VERBATIM)
add_custom_command(OUTPUT ${QUELFOR_INFO}
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/file_id.diz ${QUELFOR_INFO}
                   DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/file_id.diz
                   COMMENT "Copying the demo's file_id.diz"
                   VERBATIM)
add_custom_target(quelfor-data ALL DEPENDS ${QUELFOR_ARCHIVE} ${QUELFOR_INFO})
if(TARGET quelfor)
  add_dependencies(quelfor quelfor-data)
endif()
