// Sounds made in code: every named clip the game plays gets samples synthesized from its name and
// length, so the game ships no sound files.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace frontend {

// Mono samples in -1..1 at the mixer's rate.
struct ClipSamples {
    std::vector<float> samples;
    int rate = 0;
};

// What a clip's name says it is. The first keyword found in the lower-cased name decides.
enum class ClipKind { Shot, Hit, Step, Groan, Heartbeat, Blip, Ambience, Radio, Whoosh, Crunch, Gulp, Rustle, Tone };

ClipKind clipKindOf(const std::string& name);

// Samples for a clip of `length` seconds (lengths of 0 or beyond the bounds take a short default
// or are cut, so no name or length can make a large buffer). The same name and length always give
// the same samples. Loops (ambience, radio, footsteps) end where they can start again without a
// click.
std::shared_ptr<const ClipSamples> synthesizeClip(const std::string& name, float length, int rate);

// Synthesized clips by name and length, so a clip heard often is made once. Bounded: past kLimit
// entries the oldest made is forgotten (voices still playing it keep their samples).
class ClipCache {
public:
    static constexpr std::size_t kLimit = 128;

    explicit ClipCache(int rate) : rate_(rate) {}
    std::shared_ptr<const ClipSamples> get(const std::string& name, float length);
    std::size_t size() const { return clips_.size(); }

private:
    int rate_;
    std::map<std::pair<std::string, float>, std::shared_ptr<const ClipSamples>> clips_;
    std::vector<std::pair<std::string, float>> order_;  // oldest first
};

}  // namespace frontend
