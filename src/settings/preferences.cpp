/*
 * Creates the shared preferences on the first call; later calls return them.
 */
#include "settings/preferences.h"

Preferences& modulePreferences() {
    static Preferences preferences;
    return preferences;
}
