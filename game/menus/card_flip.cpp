#include "game/menus/card_flip.h"

#include <vector>

#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/ui/system_message.h"

int CardFlip::Tap(int card) {
    if (Done() || card < 0 || card >= kCards) return -1;
    m_chosen = card;
    const int won = engine::randomMod(3) + 1;
    m_amounts[card] = won;
    for (int i = 0; i < kCards; ++i)
        if (i != card) m_amounts[i] = engine::randomMod(76) + 5;  // display only
    GameApp::AddMedal(won);
    GameApp::SaveMedal();
    return won;
}

int CardFlip::Figure(int i) const {
    if (!Done() || i < 0 || i >= kCards) return 0;
    return i == m_chosen ? m_amounts[i] : m_amounts[m_chosen] + m_amounts[i];
}

std::string CardFlip::Label(int i) const {
    if (!Done() || i < 0 || i >= kCards) return "";
    return FormatInts(LanguageText(1030), {m_amounts[i], Figure(i)});
}

std::string FormatInts(const std::string& format, std::initializer_list<int> values) {
    const std::vector<int> v(values);
    std::string out;
    size_t used = 0;
    bool usable = true;
    for (size_t i = 0; i < format.size() && usable; ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (next == '%') {
            out += '%';
        } else if ((next == 'd' || next == 'i') && used < v.size()) {
            out += std::to_string(v[used++]);
        } else {
            usable = false;
        }
        ++i;
    }
    if (usable && used == v.size()) return out;
    std::string plain = format;
    for (int value : v) plain += " " + std::to_string(value);
    return plain;
}
