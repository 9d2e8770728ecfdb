# SPDX-License-Identifier: Apache-2.0
# cmake -DPROGRAM=<built program> -DOUTPUT=<file.1.gz> -P man_page.cmake
# The program's man page, made by help2man from its --help and --version and
# compressed as Debian wants it; the NAME line is the summary its help gives
# after the synopsis.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with ${status}")
endif()
string(REPLACE "\n" ";" lines "${help}")
set(summary "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^(Usage:|  or:)")
    set(summary "${line}")
    break()
  endif()
endforeach()
string(REGEX REPLACE "\\.$" "" summary "${summary}")
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
string(SUBSTRING "${summary}" 0 1 first)
string(SUBSTRING "${summary}" 1 -1 rest)
string(TOLOWER "${first}" first)
execute_process(COMMAND help2man --no-info --section=1 --source=Velmor --name=${first}${rest}
                        --output=${page} ${PROGRAM}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${page}")
endif()
