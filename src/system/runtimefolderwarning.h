// SPDX-License-Identifier: MIT
#ifndef RUNTIMEFOLDERWARNING_H
#define RUNTIMEFOLDERWARNING_H

// Qt 6.4 looks for a Flatpak marker in the runtime folder whenever a GUI
// application starts, and warns when XDG_RUNTIME_DIR is not set, as under cron,
// service managers and CI. The programs keep nothing in that folder, so the
// warning tells the user nothing. Installed before the application object,
// this drops that one message and hands every other to the handler before.
void dropRuntimeFolderWarning();

#endif // RUNTIMEFOLDERWARNING_H
