# zyv_core_screen_files(<out> <root> <name>...): the files of screens/ that
# each name stands for (screens/<name>.cpp and .h, those that exist), added
# to the list <out>. A name with neither file stops the configuration: a
# misspelt or renamed entry would otherwise leave its file to the GUI.
function(zyv_core_screen_files out root)
  set(files ${${out}})
  foreach(name ${ARGN})
    set(found FALSE)
    foreach(ext cpp h)
      if(EXISTS ${root}/screens/${name}.${ext})
        list(APPEND files screens/${name}.${ext})
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "ZYV_CORE_SCREEN_FILES : ni screens/${name}.cpp ni screens/${name}.h n'existe")
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
