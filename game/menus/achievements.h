#pragma once
// The achievement counter: events from the battle, the result screen and the lucky wheel advance
// the tiers of one goal together; the first event after a tier reached its need announces it.

/// Achievement counting, completion and claiming (achievement id k uses index k - 1).
class AchieveAdd {
  public:
    /// Counters with a need (indices 0..59); the others never count.
    static constexpr int kCounted = 60;

    /// The need of counter `index`, 0 for an index without one.
    static int GetNumNeed(int index);
    /// Advances counter `index` by one until its need; at the need, the first call after it shows
    /// the completion toast once (unless the reward was claimed) and saves that it was shown.
    static void add(int index);
    /// One event of `kind`: applies add() to every counter of the kind's group, in ascending order.
    /// Perfect (27..30) and gunless (31..34) victories count once per `level`.
    static void Add(int kind, int ignored, int level);
    /// Whether achievement `index` is complete (0..64; anything else is not).
    static bool IsComplete(int index);
    /// Progress of achievement `index` in percent, 0..100.
    static int Progress(int index);
    /// Claims achievement `id` (1..65): refused when not complete or already claimed. Adds the
    /// record's medals and saves the claim and the medals; returns the reward, or -1 when refused.
    static int GetReward(int id);
    /// True when some complete achievement is still unclaimed (the red dot of the achievements).
    static bool HasUnclaimed();
};
