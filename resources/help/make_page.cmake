# Makes one page of the help folder: the page's own text (its heading first) inside the frame
# every page shares, with the heading as the page's title (the home page's is the folder's name).
#   cmake -DSOURCE=pages/hHome.htm -DTEMPLATE=page.html.in -DOUTPUT=.../hHome.htm -P make_page.cmake
file(READ "${SOURCE}" HELP_BODY)
string(REGEX MATCH "<h1>([^<]*)</h1>" heading "${HELP_BODY}")
if(NOT heading)
  message(FATAL_ERROR "${SOURCE}: the page begins with no <h1> heading")
endif()
set(HELP_TITLE "${CMAKE_MATCH_1} - Figurette Help")
if(CMAKE_MATCH_1 STREQUAL "Figurette Help")
  set(HELP_TITLE "${CMAKE_MATCH_1}")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
