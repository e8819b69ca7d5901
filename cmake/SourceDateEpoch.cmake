# The time the build stamps into what it makes (the resources' times), so that the same sources
# give the same bytes from any clone at any time: SOURCE_DATE_EPOCH where the builder sets it
# (as Debian's package build does), else the date of the newest entry of debian/changelog, the
# one date that travels with the sources however they were fetched.
#
# Sets SOURCE_DATE_EPOCH in the caller, and has every custom command of the build run with it.

function(_changelog_epoch changelog result)
    file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
    set(date_pattern "  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
    if(NOT trailer MATCHES "${date_pattern}")
        message(FATAL_ERROR "${changelog}: no date in the first entry's trailer line")
    endif()
    set(day ${CMAKE_MATCH_1})
    list(FIND _months ${CMAKE_MATCH_2} month)
    set(year ${CMAKE_MATCH_3})
    math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
    math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
    if(month LESS 0)
        message(FATAL_ERROR "${changelog}: no month in the first entry's trailer line")
    endif()
    # Days since 1970-01-01 of a date in the proleptic Gregorian calendar, with March as the
    # year's first month, so that a leap day falls at the year's end.
    math(EXPR month "${month} + 1")
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era
         "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    math(EXPR epoch "${days} * 86400 + ${seconds} - ${offset}")
    set(${result} ${epoch} PARENT_SCOPE)
endfunction()
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    _changelog_epoch(${PROJECT_SOURCE_DIR}/debian/changelog SOURCE_DATE_EPOCH)
endif()
# Qt's resource compiler, like the other tools the build runs, reads it from the environment.
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
             "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH}")
