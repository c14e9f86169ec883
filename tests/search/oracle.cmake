# The plain step-by-step search the engine is checked and timed against; included by the
# tests and by the search benchmark, whichever comes first.
if(NOT TARGET lexitile_search_oracle)
    add_library(lexitile_search_oracle STATIC ${CMAKE_CURRENT_LIST_DIR}/oracle.cpp)
    target_include_directories(lexitile_search_oracle PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(lexitile_search_oracle PUBLIC lexitile_search)
endif()
