# The releases of dist/changelog (Debian's changelog format, newest first) as the metainfo's
# <releases> (VORPELIX_RELEASES) and the newest one's date as YYYY-MM-DD (VORPELIX_RELEASE_DATE).
set(MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/changelog CHANGELOG)
string(REPLACE "&" "&amp;" CHANGELOG "${CHANGELOG}")
string(REPLACE ";" "&#59;" CHANGELOG "${CHANGELOG}") # not a list separator, in XML a ;
string(REPLACE "\n" ";" CHANGELOG_LINES "${CHANGELOG}")
set(VORPELIX_RELEASES "")
set(VORPELIX_RELEASE_DATE "")
set(ITEMS "")
foreach(LINE IN LISTS CHANGELOG_LINES)
  set(TEXT "${LINE}")
  string(REPLACE "<" "&lt;" TEXT "${TEXT}")
  string(REPLACE ">" "&gt;" TEXT "${TEXT}")
  if(LINE MATCHES "^vorpelix \\(([^)]+)\\)")
    set(VERSION ${CMAKE_MATCH_1})
    set(ITEMS "")
  elseif(TEXT MATCHES "^  \\* (.*)")
    string(APPEND ITEMS "\n            <li>${CMAKE_MATCH_1}")
  elseif(TEXT MATCHES "^    +(.*)")
    string(APPEND ITEMS " ${CMAKE_MATCH_1}")
  elseif(LINE MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    set(YEAR ${CMAKE_MATCH_3})
    list(FIND MONTHS ${CMAKE_MATCH_2} MONTH)
    math(EXPR MONTH "${MONTH} + 1")
    math(EXPR DAY "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^(.)$" "0\\1" MONTH ${MONTH})
    string(REGEX REPLACE "^(.)$" "0\\1" DAY ${DAY})
    set(DATE ${YEAR}-${MONTH}-${DAY})
    if(NOT VORPELIX_RELEASE_DATE)
      set(VORPELIX_RELEASE_DATE ${DATE})
    endif()
    string(REPLACE "\n            <li>" "</li>\n            <li>" ITEMS "${ITEMS}")
    string(REGEX REPLACE "^</li>" "" ITEMS "${ITEMS}")
    string(APPEND VORPELIX_RELEASES "
    <release version=\"${VERSION}\" date=\"${DATE}\">
      <description>
        <ul>${ITEMS}</li>
        </ul>
      </description>
    </release>")
  endif()
endforeach()
if(NOT VORPELIX_RELEASE_DATE)
  message(FATAL_ERROR "dist/changelog holds no release with a date")
endif()
