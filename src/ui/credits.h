// The exporter's own texts about itself: window title, credits and web
// address. Kept together so that they change in one place.
#pragma once

namespace credits {

inline constexpr const char* kPanelTitle = "Kestrel Engine KSH Exporter [Build 06-07-04 By Pellworth]";

inline constexpr const char* kWebSite = "www.kestrel-engine.example";

inline constexpr const char* kAuthor = "The Kestrel Exporter Team";
inline constexpr const char* kPortAuthor = "The Kestrel Port Team";
inline constexpr const char* kEngineCodeMaker = "The Kestrel Engine Developers";
inline constexpr const char* kTester1 = "Kestrel Test Pilot One";
inline constexpr const char* kTester2 = "Kestrel Test Pilot Two";

} // namespace credits
