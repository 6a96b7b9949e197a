// The module's process-wide state for one test that runs the module in
// process: what a host loading the plug-in file gets fresh, but tests in one
// process share. Made after the test's headless host (the host current at
// construction is the one whose services the module acquires), it forgets
// what an earlier test left (the acquired service tables, the save sets, the
// preferences, the material key clock) and acquires the current host's
// services; destroyed before that host, it puts all of it back as a fresh
// process has it.
#pragma once

namespace kestrel_test {

class ModuleSession {
public:
    ModuleSession();
    ~ModuleSession();
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

    // The acquisition's result: AFUNC_OK, or AFUNC_BADGLOBAL when the host
    // lacks a service the module needs.
    int acquired() const { return m_acquired; }

private:
    int m_acquired = 0;
};

// Puts every module-wide state back as a fresh process has it.
void resetModuleState();

} // namespace kestrel_test
