// Audio: sources play, loop and stop on their clips' lengths, one-shots are recorded by the null
// backend, and a disabled source stays silent.
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// An audio source on one object is driven through the device in frames of 0.25 s, and the tests
// check both sides of it. The source tells whether it is playing and where it stands in its clip,
// while the null backend keeps a record of the plays and stops it was given. The clip lengths, 1 s
// and 0.5 s, are whole numbers of frames, so a clip's end falls exactly on a step.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() : device(DeviceOptions{.dataDir = dir.path(), .name = "audio-test"}), in(device) {
        device.log().echoToStderr = false;
        object = &device.world().createObject("Player");
        source = &object->addComponent<AudioSource>();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) device.step(0.25f);
    }
    NullAudioBackend& played() { return *nullAudioBackend(); }

    ::testing_support::TempDir dir;
    Device device;
    Device::Scope in;
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
    std::shared_ptr<const AudioClip> heartbeat = AudioClip::make("heartbeat", 1.0f);
    std::shared_ptr<const AudioClip> click = AudioClip::make("click", 0.5f);
};

TEST_F(AudioTest, OneShotsAreRecordedAndEndByThemselves) {
    source->setVolume(0.8f);
    source->playOneShot(click, 0.5f);
    source->playOneShot(click);
    ASSERT_EQ(played().played().size(), 2u);
    const AudioPlay& first = played().played()[0];
    EXPECT_EQ(first.clip, "click");
    EXPECT_EQ(first.object, "Player");
    EXPECT_TRUE(first.oneShot);
    // A one-shot's own scale multiplies the source's volume: 0.8 * 0.5 = 0.4. Without a scale the
    // source's 0.8 is used as it is.
    EXPECT_FLOAT_EQ(first.volume, 0.4f);
    EXPECT_FLOAT_EQ(played().played()[1].volume, 0.8f);
    EXPECT_TRUE(source->isPlaying());
    // Two frames make 0.5 s, the full length of the click, and a sound that has reached its length
    // counts as ended.
    step(2);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, ClipsPlayToTheirEndOrLoop) {
    source->clip = heartbeat;
    source->play();
    step(3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
    step();
    EXPECT_FALSE(source->isPlaying());

    source->loop = true;
    source->setPitch(2.0f);  // twice as fast
    source->play();
    step(5);
    EXPECT_TRUE(source->isPlaying());
    // Five frames at double pitch advance 5 * 0.25 * 2 = 2.5 s; wrapped by the 1 s clip, that
    // leaves 0.5.
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(played().played().back().loop);
}

TEST_F(AudioTest, ADisabledSourceIsSilentAndDisablingStopsIt) {
    auto& filter = object->addComponent<AudioLowPassFilter>();
    filter.cutoffFrequency = 800.0f;
    source->clip = heartbeat;
    source->loop = true;
    source->play();
    // The filter belongs to the same object, and its settings are recorded with the play.
    EXPECT_TRUE(played().played().back().lowPass);
    EXPECT_EQ(played().played().back().lowPassCutoff, 800.0f);

    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(played().stops(), 1);
    // Counting before and after shows that a disabled source passes neither a play nor a one-shot
    // to the backend.
    const std::size_t before = played().played().size();
    source->play();
    source->playOneShot(click);
    EXPECT_EQ(played().played().size(), before);

    filter.setEnabled(false);
    source->setEnabled(true);
    source->play();
    // A disabled filter no longer marks new plays, although it is still on the object.
    EXPECT_FALSE(played().played().back().lowPass);
    source->setVolume(7.0f);
    EXPECT_EQ(source->volume(), 1.0f);
}

}  // namespace
}  // namespace engine
