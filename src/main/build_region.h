#pragma once
// The region the program is built for: the European (PAL) build. Every answer is fixed at build
// time; the video mode, the boot and loading screens, localisation, movie names and the credits
// read them.

class BuildRegion
{
  public:
    static constexpr bool IsAmerica() { return false; }
    static constexpr bool IsEurope() { return true; }
    static constexpr bool IsEuropeFr() { return false; }
    static constexpr bool IsEuropeGer() { return false; }
    static constexpr bool IsJapan() { return false; }
    static constexpr bool IsKorea() { return false; }
    static constexpr bool IsPal() { return IsEurope(); }
    static constexpr bool ShowLanguageSelect() { return false; }
};
