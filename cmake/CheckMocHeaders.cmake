# Run by the build (korvel_moc): fails when a header that cmake found with
# nothing for moc has since gained a Q_OBJECT, Q_GADGET or Q_NAMESPACE, which
# would otherwise end in undefined staticMetaObject symbols at the link.
# Touching STAMP, which cmake lists as a configure dependency, makes the next
# build run cmake again, which gives the header its moc step.
# Arguments: -DHEADERS=<file listing the headers> -DPATTERN=<regex>
#            -DSTAMP=<configure stamp> -DOUTPUT=<this step's output>
file(STRINGS ${HEADERS} headers)
set(gained)
foreach(h IN LISTS headers)
  if(EXISTS ${h})
    file(STRINGS ${h} for_moc REGEX "${PATTERN}" LIMIT_COUNT 1)
    if(for_moc)
      list(APPEND gained ${h})
    endif()
  endif()
endforeach()
if(gained)
  file(TOUCH ${STAMP})
  list(JOIN gained "\n  " gained)
  message(FATAL_ERROR "These headers now declare a class for moc but have no moc step in this build "
                      "folder:\n  ${gained}\nBuild again: the next build runs cmake first and adds the steps.")
endif()
file(TOUCH ${OUTPUT})
