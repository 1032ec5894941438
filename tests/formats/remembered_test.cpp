// What the program remembers between runs, as text and back.
#include <gtest/gtest.h>

#include "formats/remembered.h"

namespace {

// Checks that FormatRemembered and ParseRemembered undo each other, a negative number and a
// non-ASCII folder included, and that an unusable line does not stop the parser from reading later
// ones.
TEST(RememberedTest, WhatIsWrittenReadsBack) {
    Remembered r;
    r.placed = true;
    r.left = -10;
    r.top = 20;
    r.width = 1280;
    r.height = 700;
    r.maximized = 1;
    r.folder = "/home/a/измерения";
    r.time_axis = 1;
    const Remembered back = ParseRemembered(FormatRemembered(r));
    EXPECT_TRUE(back.placed);
    EXPECT_EQ(back.left, -10);
    EXPECT_EQ(back.top, 20);
    EXPECT_EQ(back.width, 1280);
    EXPECT_EQ(back.height, 700);
    EXPECT_EQ(back.maximized, 1);
    EXPECT_EQ(back.folder, r.folder);
    EXPECT_EQ(back.time_axis, 1);
}

TEST(RememberedTest, LinesItCannotUseArePassedOver) {
    const Remembered r = ParseRemembered(
        "left=5\ntop=x\nwidth=800\nheight=600\nfolder=relative/path\ncolour=red\ngarbage\n"
        "time_axis=7\r\n");
    EXPECT_FALSE(r.placed) << "a place needs all four numbers";
    EXPECT_TRUE(r.folder.empty()) << "only an absolute folder";
    // The 7 comes back as 1, despite the carriage return.
    EXPECT_EQ(r.time_axis, 1);
    // All four numbers are present, yet a width of 0 makes no place.
    EXPECT_FALSE(ParseRemembered("left=1\ntop=1\nwidth=0\nheight=5\n").placed);
    Remembered odd;
    odd.folder = "/a\nb";
    // The line break would cut the path to "/a"; the folder comes back empty instead.
    EXPECT_TRUE(ParseRemembered(FormatRemembered(odd)).folder.empty());
}

}  // namespace
