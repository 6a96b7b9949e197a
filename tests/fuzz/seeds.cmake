# Assembles one seed folder per fuzz target under SEEDS_DIR:
#
#   cmake -DSEEDS_DIR=... -DSOURCE_DIR=... -DSHARED_DIR=... -DSEED_WRITER=... -P seeds.cmake
#
# lwo2 and lws get the project's example objects and scene, the shared
# sample objects and scenes (when SHARED_DIR has them) and a sample scene
# with the exporter's data put in by the seed writer; everything else comes
# from the seed writer: kshinfo_shape and kshinfo_sequence the files the
# exporter writes for the demo scene with a few sets of sequences (and the
# hand-built demo shape), kshinfo_values the same shape files; settings, material_attributes and sequence_display
# the data the module saves through both save states.
foreach(var SEEDS_DIR SOURCE_DIR SHARED_DIR SEED_WRITER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "seeds.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${SEEDS_DIR})
foreach(target lwo2 lws settings material_attributes sequence_display kshinfo_shape kshinfo_sequence
               kshinfo_values)
  file(MAKE_DIRECTORY ${SEEDS_DIR}/${target})
endforeach()

# Copies every file matching `pattern` under `root` into `folder`, named by
# `prefix` and its path below `root` so that files of the same name stay
# apart.
function(copy_samples root pattern folder prefix)
  file(GLOB_RECURSE found RELATIVE ${root} ${root}/${pattern})
  foreach(relative IN LISTS found)
    string(REPLACE "/" "_" flat ${relative})
    file(COPY_FILE ${root}/${relative} ${SEEDS_DIR}/${folder}/${prefix}_${flat})
  endforeach()
endfunction()

copy_samples(${SOURCE_DIR}/examples "*.lwo" lwo2 example)
copy_samples(${SOURCE_DIR}/examples "*.lws" lws example)

set(samples ${SHARED_DIR}/samples/lightwave)
set(sample_scene "")
if(IS_DIRECTORY ${samples})
  copy_samples(${samples} "*.lwo" lwo2 sample)
  copy_samples(${samples} "*.lws" lws sample)
  if(EXISTS ${samples}/scenes/move_x.lws)
    set(sample_scene ${samples}/scenes/move_x.lws)
  endif()
else()
  message(STATUS "No shared samples in ${samples}: the object and scene seeds come from the examples only")
endif()

execute_process(COMMAND ${SEED_WRITER} ${SEEDS_DIR} ${sample_scene} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz_seed_writer failed (${result})")
endif()
file(GLOB shape_seeds ${SEEDS_DIR}/kshinfo_shape/*)
file(COPY ${shape_seeds} DESTINATION ${SEEDS_DIR}/kshinfo_values)

file(GLOB_RECURSE all_seeds ${SEEDS_DIR}/*)
list(LENGTH all_seeds count)
file(WRITE ${SEEDS_DIR}/.complete "${count}\n")
message(STATUS "Fuzz seeds: ${count} files in ${SEEDS_DIR}")
