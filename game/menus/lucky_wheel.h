#pragma once
// The daily lucky wheel's rules: twelve cells drawn from the wheel prizes by their show weights,
// one free spin per calendar day and 10 medals after it, the prize drawn by its own weight (never
// the last cell nor a weapon), the spin-again cell, and the 100-gold refresh.

#include <vector>

#include "game/data/items_configs.h"

/// The wheel of one activity layer. Records come from the configuration (ids 1..N, 1 = spin again).
class LuckyWheel {
  public:
    static constexpr int kCells = 12;
    static constexpr int kSpinPrice = 10;      ///< medals
    static constexpr int kRefreshPrice = 100;  ///< gold
    /// Draws tried before a fill or a prize takes its fallback.
    static constexpr int kMaxAttempts = 1000;

    /// Outcome of Spin().
    enum SpinResult {
        kSpun = 0,       ///< charged (or free) and drawn
        kNoMedals = 1,   ///< paid spin without 10 medals: toast 1002, nothing changed
        kNoPrize = 2,    ///< no cell can be drawn (bad data): nothing charged
        kNotFilled = 3,  ///< the wheel has no cells
    };

    /// Uses the configuration's wheel records (id order).
    LuckyWheel();
    /// Uses `records` (tests, tools).
    explicit LuckyWheel(std::vector<DayFlip> records);

    /// Fills the twelve cells; false (no cells) when the records cannot fill a wheel (fewer than
    /// two records or show weights summing to 0).
    bool Fill();
    /// Puts record ids into the cells as they stand (a saved wheel, tests); false unless there are
    /// twelve ids of known records.
    bool SetCells(const std::vector<int>& ids);
    /// Record ids of the cells in wheel order (empty before a successful Fill).
    const std::vector<int>& Cells() const { return m_cells; }
    /// The record of cell `i`, or null.
    const DayFlip* CellRecord(int i) const;

    /// True when today's spin is free ("flip_time" empty, malformed or an earlier day).
    static bool IsFree();
    /// A spin: checks the price, charges it or stores the free spin's day, counts the spin for the
    /// achievements (saved), draws the prize and grants it unless it is the spin-again cell.
    SpinResult Spin();
    /// The spin-again cell's follow-up spin: no charge and no achievement count.
    SpinResult SpinAgain();
    /// The prize cell of the last spin, or -1.
    int PrizeCell() const { return m_prize; }
    /// True when the last prize is the spin-again cell.
    bool PrizeIsSpinAgain() const;
    /// Refresh: false with toast 1001 when gold < 100; otherwise takes 100 gold (saved) and refills.
    bool Refresh();

    /// Grants a wheel prize and saves the changed field.
    static void AddItem(const DayFlip& record);

  private:
    const DayFlip* Record(int id) const;
    // Cumulative weight of records 1..id (show or get weights) and the total.
    long long Cumulative(int id, bool show) const;
    long long Total(bool show) const;
    bool CellEligible(int i) const;
    int DrawPrize();
    SpinResult Draw();

    std::vector<DayFlip> m_records;
    std::vector<int> m_cells;
    int m_prize = -1;
};
