include_guard(GLOBAL)
# resource script -> resources compiled into the module by tools/orbrc (filled in with the modules work).
function(orbell_resources target rc)
  message(FATAL_ERROR "orbell_resources is not available yet")
endfunction()
