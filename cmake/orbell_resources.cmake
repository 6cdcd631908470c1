include_guard(GLOBAL)
# orbell_resources(<target> file.rc)
#   tools/orbrc compiles the resource script (with the target's include folders and compile
#   definitions, e.g. ORBELL_MODEL_A) into the module's ".orbrsrc" section; FindResourceW, LoadStringW
#   and GetFileVersionInfoW read it. Headers and files the script uses are tracked as dependencies.
function(orbell_resources target rc)
  get_filename_component(rc_abs ${rc} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(rc_dir ${rc_abs} DIRECTORY)
  get_filename_component(rc_name ${rc_abs} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_rc.cpp)
  set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  set(defines "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  add_custom_command(OUTPUT ${out}
                     COMMAND orbrc rc ${rc_abs} -o ${out} --depfile ${out}.d
                             -I${rc_dir} -I${CMAKE_CURRENT_SOURCE_DIR}
                             "-I$<JOIN:${includes},;-I>" "-D$<JOIN:${defines},;-D>"
                     DEPENDS orbrc ${rc_abs}
                     DEPFILE ${out}.d
                     COMMENT "Resources of ${target} from ${rc}"
                     COMMAND_EXPAND_LISTS VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
