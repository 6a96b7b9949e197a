// Shows what the headless host echoes, monitor lines and messages, on a
// stream. On a terminal the monitor's steps ("[3/9] Building nodes") become
// one bar redrawn in place, with every other line printed above it; anywhere
// else every line is passed on as it is.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

class ProgressPrinter : public std::streambuf {
public:
    ProgressPrinter(std::ostream& out, bool terminal) : m_Out(out), m_bTerminal(terminal) {}
    ~ProgressPrinter() override { finish(); }

    // Ends the bar's line; called before anything else is printed.
    void finish();

protected:
    int_type overflow(int_type ch) override;

private:
    void line(const std::string& text);
    void drawBar();

    std::ostream& m_Out;
    bool m_bTerminal;
    std::string m_Pending;
    std::string m_Bar; // the bar's current text, empty when none is shown
};
