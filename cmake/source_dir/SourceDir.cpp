/*
 * Turns the ORV_SOURCE_DIR_PATH macro into one linkable string constant.
 */
#include "SourceDir.h"

extern "C" const char orv_source_dir_path[] = ORV_SOURCE_DIR_PATH;
