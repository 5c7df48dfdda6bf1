// The carried radio alone: an empty song list plays nothing and breaks nothing, and a list longer
// than a byte can number is cut so the last song never travels as "off".
#include <gtest/gtest.h>

#include <string>

#include "data/shared_statics.h"
#include "player/player_fixture.h"
#include "player/radio_player.h"

namespace game_test {
namespace {

class RadioTest : public SoloTest {
protected:
    RadioPlayer& radio() { return *player->gameObject().getComponent<RadioPlayer>(); }
};

TEST_F(RadioTest, AnEmptySongListPlaysNothingAndBreaksNothing) {
    RadioPlayer& r = radio();
    run([&] {
        r.songs.clear();
        r.songIndex = 0;
        CustomEventsHandler::RadioNext();
        CustomEventsHandler::RadioPrevious();
        CustomEventsHandler::ToggleRadio();
        CustomEventsHandler::ToggleRadio();
    });
    frames(2);
    EXPECT_EQ(r.songIndex, 0);
    EXPECT_TRUE(r.isOn);
    EXPECT_FALSE(run([&] { return r.audioSource->isPlaying(); }));
    EXPECT_TRUE(game.errors.empty()) << game.errors.front();
}

TEST_F(RadioTest, MoreSongsThanAByteNumbersAreCutSoTheLastIsNeverSentAsOff) {
    const bool cut = run([&] {
        engine::GameObject& object = game.device().world().createObject("Radio");
        auto& source = object.addComponent<engine::AudioSource>();
        RadioPlayer made;
        for (int i = 0; i < 300; ++i) made.songs.push_back(engine::AudioClip::make("radio_song_" + std::to_string(i), 1.0f));
        made.audioSource = &source;
        auto& r = object.addComponent<RadioPlayer>(made);
        return r.songs.size() == RadioPlayer::kMaxSongs;
    });
    EXPECT_TRUE(cut);
    EXPECT_TRUE(anyContains(game.takeErrors(), "plays the first 255"));
}

}  // namespace
}  // namespace game_test
