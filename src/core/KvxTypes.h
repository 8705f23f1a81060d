#pragma once

// What the main window does with the user's preferences.
enum TUserSettingsAction {
    gaSave = 0,
    gaLoad = 1,
    gaDefault = 2,
};
