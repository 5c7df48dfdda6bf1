// Component: see component.h. The lifecycle itself is run by World.
#include "engine/component.h"

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

// Only the base object, the cloner and the enabled flag are carried over; everything else, from
// gameObject_ to the list indices, takes its in-class default.
Component::Component(const Component& other) : Object(other), cloner_(other.cloner_), enabled_(other.enabled_) {}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before attachment gameObject_ is null, so only the flag changes and no world is told.
    if (gameObject_) gameObject_->world().sync(*this);
}

// An override that calls this base version also drops its component out of the update list.
void Component::update() { gameObject_->world().leaveUpdates(*this); }

void Component::lateUpdate() { gameObject_->world().leaveLateUpdates(*this); }

void Component::startRoutine(Routine routine) {
    World& world = gameObject_->world();
    if (world.holdsTemplates() || gone_) {
        world.logError("Routine not started on \"" + gameObject_->name() + "\": " +
                       (gone_ ? "the component is being destroyed" : "it is a prefab template"));
        return;
    }
    world.device().scheduler().start(*this, std::move(routine));
}

void Component::stopAllRoutines() {
    // An unattached copy has a count of 0, so this test also keeps a null gameObject_ from being
    // followed.
    if (routineCount_ > 0) gameObject_->world().device().scheduler().stopAll(*this);
}

}  // namespace engine
