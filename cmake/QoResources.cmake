# Resource modules: a string table and embedded files compiled into a static library that holds
# one QoResourceTable (platform/win32/ResourceModule.h), plus a generated header of the string ids
# that is included from the root of the generated tree ("resources/resource.h").
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QO_RESGEN ${CMAKE_CURRENT_LIST_DIR}/QoResgen.py)
set(QO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

# qo_add_resource_module(<target> SYMBOL <C++ name> HEADER <path under the generated tree>
#                        [STRINGS <string table>] [YSTREAM_DIR <folder>] [DIALOGS_DIR <folder>]
#                        [SCRIPTS_DIR <folder>] [IDS <header>...])
# Every file of YSTREAM_DIR except dot files is embedded under its file name; every *.dlg file of
# DIALOGS_DIR holds dialog templates; every *.rc file of SCRIPTS_DIR holds menus, accelerators,
# toolbars and bitmaps (the PNG files below that folder), whose ids may be names that the IDS
# headers define.
function(qo_add_resource_module target)
  cmake_parse_arguments(ARG "" "SYMBOL;HEADER;STRINGS;YSTREAM_DIR;DIALOGS_DIR;SCRIPTS_DIR" "IDS" ${ARGN})
  set(header ${QO_GENERATED_DIR}/${ARG_HEADER})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  set(args --symbol ${ARG_SYMBOL} --module-name ${target}
           --header ${header} --header-include ${ARG_HEADER} --source ${source})
  set(inputs ${QO_RESGEN})
  if(ARG_STRINGS)
    list(APPEND args --strings ${ARG_STRINGS})
    list(APPEND inputs ${ARG_STRINGS})
  endif()
  if(ARG_YSTREAM_DIR)
    file(GLOB files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${ARG_YSTREAM_DIR}/*)
    list(FILTER files EXCLUDE REGEX "/\\.[^/]*$")
    list(SORT files)
    list(APPEND args --ystream ${files})
    list(APPEND inputs ${files})
  endif()
  if(ARG_DIALOGS_DIR)
    file(GLOB dialogs LIST_DIRECTORIES false CONFIGURE_DEPENDS ${ARG_DIALOGS_DIR}/*.dlg)
    list(SORT dialogs)
    list(APPEND args --dialogs ${dialogs})
    list(APPEND inputs ${dialogs})
  endif()
  if(ARG_SCRIPTS_DIR)
    file(GLOB scripts LIST_DIRECTORIES false CONFIGURE_DEPENDS ${ARG_SCRIPTS_DIR}/*.rc)
    file(GLOB_RECURSE pictures LIST_DIRECTORIES false CONFIGURE_DEPENDS ${ARG_SCRIPTS_DIR}/*.png)
    list(SORT scripts)
    list(APPEND args --scripts ${scripts})
    list(APPEND inputs ${scripts} ${pictures})
  endif()
  if(ARG_IDS)
    list(APPEND args --ids ${ARG_IDS})
    list(APPEND inputs ${ARG_IDS})
  endif()
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${Python3_EXECUTABLE} ${QO_RESGEN} ${args}
    DEPENDS ${inputs}
    COMMENT "Generating resource module ${target}"
    VERBATIM)
  add_library(${target} STATIC ${source} ${header})
  target_include_directories(${target} PUBLIC ${QO_GENERATED_DIR})
  qo_set_warnings(${target})
endfunction()
