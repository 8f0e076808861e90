/*
 * Checks that the source tree's data folder can be listed.
 */
#include <gtest/gtest.h>

#include "platform/folder_data_source.h"

TEST(DataFolder, Exists) {
    qv::platform::FolderDataSource src(QV_SOURCE_DIR);
    EXPECT_TRUE(src.list_dir("data").has_value());
}
