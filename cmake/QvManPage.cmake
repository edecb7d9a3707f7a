# Run with cmake -P: writes the gzipped man page of PROGRAM from its --help text.
# -DPROGRAM=<executable> -DNAME=<program name> -DSUMMARY=<one line> -DVERSION=<version>
# -DOUTPUT=<file.1.gz> -DGZIP=<gzip executable> [-DINI=ON: the program keeps an INI file]
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE result
                ENCODING UTF-8)
if(NOT result EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help failed (${result})")
endif()

# Roff: backslashes are escaped, a line starting with a control character is protected, and
# the text keeps its own line breaks (the help aligns its columns itself).
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER "${NAME}" title)
set(page ".TH ${title} 1 \"\" \"qvWorkProgress ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${SUMMARY}
.SH DESCRIPTION
.nf
${help}.fi
.SH FILES
.TP
.I /usr/share/qvworkprogress/catalogue.xml
the business methods (SQL) the business service runs
")
if(INI)
    string(APPEND page ".TP
.I ~/.config/${NAME}/${NAME}.ini
the program's INI file, used when the file beside the executable cannot be written there
")
endif()
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${page}")
# -n: no name or time stamp, so the same help gives the same file.
execute_process(COMMAND ${GZIP} -9nf "${plain}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${plain}")
endif()
