#include "ui/style/ImageBox.h"
#include "core/platform/Folders.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

namespace tarnwick
{
namespace
{
using namespace std::chrono_literals;

juce::Image snapshotOf (ImageBox& box)
{
    return box.createComponentSnapshot (box.getLocalBounds(), false);
}

class ImageBoxTest : public testing::Test
{
protected:
    ImageBoxTest()
    {
        // Copies left by an earlier run would be shown at once, with no request, and the counts
        // below would be wrong.
        userDownloadsFolder().deleteRecursively();
        service.addFile ("/media/banner.png", makePng (400, 80), "image/png");
        service.addFile ("/media/slow.png", makePng (40, 40), "image/png");
        service.addFile ("/media/notes.txt", juce::MemoryBlock ("text", 4), "text/plain");
    }

    ~ImageBoxTest() override { userDownloadsFolder().deleteRecursively(); }

    /** The shared library asks the service for its pack list too; only the pictures count here. */
    int pictureRequests() const
    {
        // Counts by path prefix, whatever the file, so it also reveals requests for pictures a
        // test did not expect.
        int n = 0;

        for (const auto& request : service.getRequests())
            n += request.path.startsWith ("/media/") ? 1 : 0;

        return n;
    }

    StandInService service;
};
} // namespace

TEST_F (ImageBoxTest, DownloadsAPictureOnceAndScalesItsSmallerSideToTheBox)
{
    ImageBox box;
    box.setSize (200, 100);
    box.setImageSource (service.addressOf ("media/banner.png"));
    EXPECT_FALSE (box.getImage().isValid());

    // The picture arrives through the message loop, which is why the box was still empty right
    // after the source was set.
    ASSERT_TRUE (waitUntil ([&] { return box.getImage().isValid(); }));
    EXPECT_EQ (service.countRequests ("/media/banner.png"), 1);
    EXPECT_TRUE (userDownloadsFolder().getChildFile ("media/banner.png").existsAsFile());
    // The 400 x 80 picture is scaled by the larger of 200 / 400 and 100 / 80, which is 1.25,
    // giving 500 x 100. The box is covered and the surplus width overhangs.
    EXPECT_EQ (box.getDisplayImage().getBounds(), juce::Rectangle<int> (500, 100));

    // Tiled, the picture's orange reaches every corner of the box.
    const auto picture = snapshotOf (box);
    EXPECT_GT (picture.getPixelAt (199, 99).getRed(), 200);

    ImageBox second;
    second.setSize (200, 100);
    second.setImageSource (service.addressOf ("media/banner.png"));
    EXPECT_TRUE (second.getImage().isValid()); // shown at once, from the copy
    // Leaves time for a late request to reach the service, so that the count of 1 really means the
    // second box sent none.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (pictureRequests(), 1);

    box.setImageSource ({});
    EXPECT_FALSE (box.getImage().isValid());
    EXPECT_FALSE (box.getDisplayImage().isValid());
}

TEST_F (ImageBoxTest, AnAddressWhoseCopyWouldLeaveTheDownloadsIsNeitherFetchedNorRead)
{
    // A real picture waits outside the downloads folder, so a box that followed one of the paths
    // would have something valid to show.
    const auto canary = userContentFolder().getChildFile ("canary.png");
    canary.getParentDirectory().createDirectory();
    canary.replaceWithData (makePng (10, 10).getData(), makePng (10, 10).getSize());

    ImageBox box;
    box.setSize (100, 100);

    // All three decode to media/../../canary.png, which climbs one level above the folder it
    // starts from. They differ in whether the dots, the slashes or both are encoded, and in the
    // case of the hex digits.
    for (const auto* path :
         { "media/%2e%2e/%2e%2e/canary.png", "media/..%2f..%2fcanary.png", "media/%2E%2E%2F%2E%2E%2Fcanary.png" })
    {
        box.setImageSource (service.addressOf (path));
        EXPECT_FALSE (box.getImage().isValid()) << path;
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (pictureRequests(), 0);
    // The fixture deleted the folder, so its absence shows that a rejected address does not even
    // create it.
    EXPECT_FALSE (userDownloadsFolder().exists());
    // An unchanged size indicates that nothing was written over the picture either.
    EXPECT_EQ (canary.getSize(), (juce::int64) makePng (10, 10).getSize());
}

TEST_F (ImageBoxTest, ShowsOnlyTheDownloadOfTheCurrentSource)
{
    ImageBox box;
    box.setSize (100, 100);
    // The delay holds the reply back long enough for the source to be cleared while the download
    // is under way.
    service.setDelay (600ms);
    box.setImageSource (service.addressOf ("media/slow.png"));
    // Waits until the service has the request; clearing the source earlier might mean that no
    // download started at all.
    ASSERT_TRUE (waitUntil ([&] { return pictureRequests() == 1; }));
    box.setImageSource ({});

    // The download is allowed to finish: the file must be on disk and the client idle before the
    // box can be judged.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            return userDownloadsFolder().getChildFile ("media/slow.png").existsAsFile()
                   && ! box.getWebClient().isDownloading();
        }));
    EXPECT_TRUE (waitUntil ([&] { return box.getWebClient().getNumResponses() == 0; })); // the reply is taken
    EXPECT_FALSE (box.getImage().isValid()); // but the cleared box stays empty

    // A finished download that is no picture is left to others.
    box.getWebClient().downloadMediaUrl (service.addressOf ("media/notes.txt"));
    // The response remains in the client's queue, where other listeners can still collect it,
    // since the box takes only pictures.
    ASSERT_TRUE (waitUntil ([&] { return box.getWebClient().getNumResponses() == 1; }));
}

} // namespace tarnwick
