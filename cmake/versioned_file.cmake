# Writes IN to OUT with the project's version put in: @PEMLYN_VERSION@ in a template, or after
# "Pemlyn" on the .TH line of a manual page. With GZIP, OUT is compressed the way Debian wants
# (gzip -9n: no name and no time stamp, so that the same input gives the same bytes).
#   cmake -DIN=... -DOUT=... -DPEMLYN_VERSION=... [-DGZIP=/usr/bin/gzip] -P versioned_file.cmake
file(READ "${IN}" text)
if(text MATCHES "(^|\n)\\.TH ")
    string(REGEX REPLACE "(\n\\.TH PEMLYN 1 [^ \n]+ )\"Pemlyn\"" "\\1\"Pemlyn ${PEMLYN_VERSION}\"" versioned "${text}")
    if(versioned STREQUAL text)
        message(FATAL_ERROR "${IN}: no line .TH PEMLYN 1 <date> \"Pemlyn\" to put the version in")
    endif()
else()
    string(CONFIGURE "${text}" versioned @ONLY)
endif()
if(GZIP)
    file(WRITE "${OUT}.plain" "${versioned}")
    execute_process(COMMAND "${GZIP}" -9n -c "${OUT}.plain" OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
    file(REMOVE "${OUT}.plain")
    if(failed)
        message(FATAL_ERROR "gzip failed on ${IN}")
    endif()
else()
    file(WRITE "${OUT}" "${versioned}")
endif()
