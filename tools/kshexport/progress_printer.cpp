/*
 * Gathers characters written to the stream buffer into lines and shows each line on the output
 * stream. overflow collects up to a newline, line chooses between plain output, a new bar and text
 * above the bar, and drawBar repaints. An unfinished line waits in m_Pending until finish prints
 * it.
 */
#include "progress_printer.h"

#include "base/escaped_text.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace {

constexpr int kBarWidth = 24;
constexpr std::size_t kMaxBarLine = 100;

// "[position/total] text", the headless host's echo of a monitor step.
bool parseStep(const std::string& text, unsigned& position, unsigned& total, std::string& rest) {
    static const std::regex step(R"(^\[(\d+)/(\d+)\] (.*)$)");
    std::smatch m;
    if (!std::regex_match(text, m, step))
        return false;
    position = static_cast<unsigned>(std::stoul(m[1]));
    total = static_cast<unsigned>(std::stoul(m[2]));
    rest = m[3];
    return true;
}

} // namespace

// No put area is set, so each character written arrives here; eof carries no character and is
// answered with a value that means success.
ProgressPrinter::int_type ProgressPrinter::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    char c = traits_type::to_char_type(ch);
    if (c == '\n') {
        line(m_Pending);
        m_Pending.clear();
    } else {
        m_Pending += c;
    }
    return ch;
}

// The lines name items, surfaces and files, whose names come from the scene.
void ProgressPrinter::line(const std::string& raw) {
    const std::string text = base::escapedText(raw);
    if (!m_bTerminal) {
        m_Out << text << '\n' << std::flush;
        return;
    }
    unsigned position = 0, total = 0;
    std::string rest;
    if (parseStep(text, position, total, rest)) {
        // min keeps the bar from overfilling when position exceeds total. Step 3 of 9 gives 24 * 3
        // / 9 = 8 marks.
        int filled = total == 0 ? kBarWidth : static_cast<int>(kBarWidth * std::min(position, total) / total);
        m_Bar = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                std::to_string(position) + "/" + std::to_string(total) + " " + rest;
        // Limits the length because the carriage return and erase code in drawBar act on one
        // terminal row.
        if (m_Bar.size() > kMaxBarLine)
            m_Bar.resize(kMaxBarLine);
        drawBar();
        return;
    }
    // Clear the bar's line, print the text above it and draw the bar again.
    if (!m_Bar.empty())
        m_Out << "\r\033[K";
    m_Out << text << '\n';
    drawBar();
}

void ProgressPrinter::drawBar() {
    if (!m_Bar.empty())
        m_Out << "\r\033[K" << m_Bar;
    m_Out << std::flush;
}

void ProgressPrinter::finish() {
    if (!m_Pending.empty()) {
        line(m_Pending);
        m_Pending.clear();
    }
    if (!m_Bar.empty()) {
        m_Out << '\n' << std::flush;
        m_Bar.clear();
    }
}
