/*
 * Checks how a picture is fitted into a pane: as large as its aspect allows, centred, with bars on
 * the two sides left over. A table of pane and picture sizes runs through one parameterised test,
 * and a separate test covers pictures that lack a size.
 */
#include "player/playback/video/video_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace korvo::playback {
namespace {

struct PlacementCase {
    int paneWidth;
    int paneHeight;
    int width;
    int height;
    VideoPlacement expected;
};

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, CentresKeepingTheAspect) {
    const PlacementCase& c = GetParam();
    VideoPlacement place;
    // The pane starts at 0,0, so the expected left and top are simply the widths of the bars.
    ASSERT_TRUE(PlaceVideo(PaneRect{0, 0, c.paneWidth, c.paneHeight}, c.width, c.height, place));
    EXPECT_EQ(place.left, c.expected.left);
    EXPECT_EQ(place.top, c.expected.top);
    EXPECT_EQ(place.width, c.expected.width);
    EXPECT_EQ(place.height, c.expected.height);
}

// Sizes round to nearest and offsets drop the half: 640x480 in 400x200 is 266.67 wide, taken as
// 267, and (400 - 267) / 2 = 66.5 becomes 66.
INSTANTIATE_TEST_SUITE_P(Panes, PlacementTest,
                         testing::Values(
                             // W / a is just under 300 in single precision: still fits in height.
                             PlacementCase{400, 300, 640, 480, {0, 0, 400, 300}},
                             PlacementCase{400, 400, 640, 480, {0, 50, 400, 300}},
                             PlacementCase{400, 200, 640, 480, {66, 0, 267, 200}},
                             // A quarter-turned channel is pillar-boxed in a landscape pane.
                             PlacementCase{400, 300, 480, 640, {87, 0, 225, 300}},
                             PlacementCase{320, 240, 640, 384, {0, 24, 320, 192}},
                             PlacementCase{1, 1, 640, 480, {0, 0, 1, 1}}),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so both sizes go in, as in Pane400x300Picture640x480.
                             const PlacementCase& c = info.param;
                             return "Pane" + std::to_string(c.paneWidth) + "x" +
                                    std::to_string(c.paneHeight) + "Picture" +
                                    std::to_string(c.width) + "x" + std::to_string(c.height);
                         });

TEST(PlacementTest, PictureWithoutSizeIsNotPlaced) {
    VideoPlacement place;
    EXPECT_FALSE(PlaceVideo(PaneRect{0, 0, 400, 300}, 0, 0, place));
    EXPECT_FALSE(PlaceVideo(PaneRect{0, 0, 400, 300}, 640, 0, place));
}

}  // namespace
}  // namespace korvo::playback
