/*
 * Routes touches and the back key to registered delegates while handlers are free to change the
 * registrations mid-delivery. Two sorted lists of shared entries feed the touch dispatch, and a
 * record per touch id carries the claims and the swallowed flag from the touch's beginning to its
 * end. Dispatch walks copies of the lists, so a removed entry is marked dead as well as erased,
 * and the walk checks that mark before it uses the raw delegate pointer. The back key router
 * applies the same copy-then-check idea to plain pointers.
 */
#include "engine/core/touch.h"

#include <algorithm>

namespace engine {

namespace {
// Holds a delegate that is also a live reference-counted object (a layer, a menu) for the length of
// a call, so a handler that removes its own node from the tree does not pull itself from under
// its feet.
template <class T>
RefPtr<Ref> hold(T* delegate) {
    // The delegate interfaces do not derive from Ref, so this casts across the object's bases at
    // run time and gives null for a delegate that is no Ref.
    Ref* ref = dynamic_cast<Ref*>(delegate);
    // An object with count 0 has no RefPtr holding it; wrapping it would take the count to 1 and
    // back to 0, deleting it when the call ends.
    return ref && ref->refCount() > 0 ? RefPtr<Ref>(ref) : RefPtr<Ref>();
}
}  // namespace

void TouchRouter::sortEntries(std::vector<std::shared_ptr<Entry>>& list) {
    // Ascending priority; among equals the newest registration first.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        // Entries of priority 0 with ages 3 and 7 and one of priority -128 with age 5 end up in
        // the age order 5, 7, 3.
        if (a->priority != b->priority) return a->priority < b->priority;
        return a->age > b->age;
    });
}

std::shared_ptr<TouchRouter::Entry> TouchRouter::findEntry(const void* delegate, bool targeted) const {
    for (auto& e : targeted ? targeted_ : standard_) {
        // Both sides of the comparison must come from the same interface type, because an object
        // with several bases can have a different address for each.
        const void* d =
            targeted ? static_cast<const void*>(e->targeted) : static_cast<const void*>(e->standard);
        if (d == delegate) return e;
    }
    return nullptr;
}

void TouchRouter::removeEntry(const void* delegate, bool targeted) {
    auto entry = findEntry(delegate, targeted);
    if (!entry) return;
    // A dispatch in progress may still hold this entry in its copied list; the shared flag is what
    // makes it skip the delegate.
    entry->alive = false;
    std::erase(targeted ? targeted_ : standard_, entry);
    for (auto& [id, active] : active_) std::erase(active.claims, entry);
}

void TouchRouter::addTargeted(TargetedTouchDelegate* delegate, int priority, bool swallows) {
    if (!delegate) return;
    // Dropping the old entry also drops its claims on touches in progress, and the new age puts
    // the delegate first among equal priorities.
    removeEntry(delegate, true);
    auto e = std::make_shared<Entry>();
    e->targeted = delegate;
    e->priority = priority;
    e->swallows = swallows;
    e->age = ++nextAge_;
    targeted_.push_back(e);
    sortEntries(targeted_);
}

void TouchRouter::addStandard(StandardTouchDelegate* delegate, int priority) {
    if (!delegate) return;
    removeEntry(delegate, false);
    auto e = std::make_shared<Entry>();
    e->standard = delegate;
    e->priority = priority;
    e->age = ++nextAge_;
    standard_.push_back(e);
    sortEntries(standard_);
}

void TouchRouter::remove(TargetedTouchDelegate* delegate) {
    removeEntry(delegate, true);
}
void TouchRouter::remove(StandardTouchDelegate* delegate) {
    removeEntry(delegate, false);
}

void TouchRouter::setPriority(TargetedTouchDelegate* delegate, int priority) {
    if (auto e = findEntry(delegate, true)) {
        // The entry object stays the same, so its claims survive; a dispatch already walking its
        // copy keeps the old order.
        e->priority = priority;
        sortEntries(targeted_);
    }
}

void TouchRouter::setPriority(StandardTouchDelegate* delegate, int priority) {
    if (auto e = findEntry(delegate, false)) {
        e->priority = priority;
        sortEntries(standard_);
    }
}

void TouchRouter::setSwallows(TargetedTouchDelegate* delegate, bool swallows) {
    // Touches whose swallowed flag is already stored keep it; the change counts for later claims.
    if (auto e = findEntry(delegate, true)) e->swallows = swallows;
}

bool TouchRouter::isRegistered(const TargetedTouchDelegate* delegate) const {
    return findEntry(delegate, true) != nullptr;
}
bool TouchRouter::isRegistered(const StandardTouchDelegate* delegate) const {
    return findEntry(delegate, false) != nullptr;
}

void TouchRouter::dispatch(TouchPhase phase, int id, Vec2 location) {
    if (phase == TouchPhase::Began) {
        if (active_.count(id)) return;
        // Recorded before any handler runs, so a nested begin with this id is ignored and a clear
        // can be noticed afterwards.
        Active& fresh = active_[id];
        fresh.touch = Touch{id, location, location, location};
        // Copied because a handler may erase the record that fresh refers to.
        const Touch touch = fresh.touch;
        bool swallowed = false;
        auto order = targeted_;  // delegates may (un)register from inside a handler
        std::vector<std::shared_ptr<Entry>> claims;
        for (auto& e : order) {
            if (!e->alive) continue;
            auto keep = hold(e->targeted);
            if (!e->targeted->onTouchBegan(touch)) continue;
            // The handler may have unregistered its own delegate; its claim then does not count
            // and cannot swallow the touch.
            if (!e->alive) continue;
            claims.push_back(e);
            if (e->swallows) {
                swallowed = true;
                break;
            }
        }
        auto it = active_.find(id);
        if (it == active_.end()) return;  // cleared from inside a handler
        it->second.claims = std::move(claims);
        it->second.swallowed = swallowed;
        if (!swallowed) {
            auto standard = standard_;
            for (auto& e : standard) {
                if (!e->alive) continue;
                auto keep = hold(e->standard);
                e->standard->onTouchesBegan({touch});
            }
        }
        return;
    }

    auto it = active_.find(id);
    if (it == active_.end()) return;
    Active& active = it->second;
    // A cancel keeps the last known location, which is why cancelAll can pass an empty one.
    // Otherwise the locations shift: a touch begun at (10, 10) and moved to (15, 12) reports (10,
    // 10) as its previous location.
    if (phase != TouchPhase::Cancelled) {
        active.touch.previousLocation = active.touch.location;
        active.touch.location = location;
    }
    // What the handlers need is copied out before the erase, and the erase comes before the
    // handlers, so a nested cancelAll cannot finish this touch a second time.
    const Touch touch = active.touch;
    const bool swallowed = active.swallowed;
    auto claims = active.claims;
    if (phase != TouchPhase::Moved) active_.erase(it);  // the touch is over
    for (auto& e : claims) {
        if (!e->alive) continue;
        auto keep = hold(e->targeted);
        switch (phase) {
            case TouchPhase::Moved:
                e->targeted->onTouchMoved(touch);
                break;
            case TouchPhase::Ended:
                e->targeted->onTouchEnded(touch);
                break;
            default:
                e->targeted->onTouchCancelled(touch);
                break;
        }
    }
    // The flag outlasts the claim: even when the swallowing delegate has since unregistered,
    // standard delegates do not get the rest of this touch.
    if (swallowed) return;
    auto standard = standard_;
    for (auto& e : standard) {
        if (!e->alive) continue;
        auto keep = hold(e->standard);
        switch (phase) {
            case TouchPhase::Moved:
                e->standard->onTouchesMoved({touch});
                break;
            case TouchPhase::Ended:
                e->standard->onTouchesEnded({touch});
                break;
            default:
                e->standard->onTouchesCancelled({touch});
                break;
        }
    }
}

void TouchRouter::cancelAll() {
    // Loops over a copied list of ids, because dispatch erases from active_; an id that a handler
    // ended in the meantime is ignored there.
    for (int id : activeTouches()) dispatch(TouchPhase::Cancelled, id, {});
}

// Sends no cancelled events to claimers. Marking the entries dead before the lists are emptied
// stops a dispatch in progress from calling them.
void TouchRouter::clear() {
    for (auto& e : targeted_) e->alive = false;
    for (auto& e : standard_) e->alive = false;
    targeted_.clear();
    standard_.clear();
    active_.clear();
}

std::vector<int> TouchRouter::activeTouches() const {
    std::vector<int> ids;
    for (auto& [id, active] : active_) ids.push_back(id);
    return ids;
}

// --- back key ----------------------------------------------------------------------------------

void BackKeyRouter::add(BackKeyDelegate* delegate) {
    // Adding a delegate twice keeps its first place in the order.
    if (!delegate || isRegistered(delegate)) return;
    delegates_.push_back(delegate);
}

void BackKeyRouter::remove(BackKeyDelegate* delegate) {
    std::erase(delegates_, delegate);
}

bool BackKeyRouter::isRegistered(const BackKeyDelegate* delegate) const {
    return std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

void BackKeyRouter::dispatch() {
    // A delegate added by a handler waits for the next press. Pointers in the copy may have gone
    // stale, so each is looked up in the live list before it is dereferenced.
    auto snapshot = delegates_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        // A delegate removed by an earlier one's handler is skipped.
        if (!isRegistered(*it)) continue;
        auto keep = hold(*it);
        (*it)->onBackKey();
    }
}

}  // namespace engine
