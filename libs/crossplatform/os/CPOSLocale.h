// Platform layer: number formatting in the C locale.
#pragma once

// While an object of this class lives, the calling thread formats and parses numbers in the C
// locale, whatever locale the process has set.
class CPOSCLocaleScope {
public:
    CPOSCLocaleScope();
    ~CPOSCLocaleScope();
    CPOSCLocaleScope(const CPOSCLocaleScope&) = delete;
    CPOSCLocaleScope& operator=(const CPOSCLocaleScope&) = delete;

private:
    void* _previous;
};
