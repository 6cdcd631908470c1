include_guard(GLOBAL)
# exports.def -> ordinal table compiled into the module (filled in with the modules work).
function(orbell_exports target def)
  message(FATAL_ERROR "orbell_exports is not available yet")
endfunction()
