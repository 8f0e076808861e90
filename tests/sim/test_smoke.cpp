/*
 * Checks that the folder source reads a file below its root and returns nothing for missing paths.
 */
#include <gtest/gtest.h>

#include "platform/folder_data_source.h"

TEST(FolderDataSource, ReadsPackagedFilesAndRefusesMissingOnes) {
    qv::platform::FolderDataSource src(QV_SOURCE_DIR);
    EXPECT_TRUE(src.read_text("CMakeLists.txt").has_value());
    EXPECT_FALSE(src.read_text("no/such/file.json").has_value());
    EXPECT_FALSE(src.list_dir("no/such/folder").has_value());
}
