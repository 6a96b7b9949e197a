// Opening the exporter: what the master handler's interface does when the
// user opens it.
#pragma once

// Refreshes the active save set's objects from the scene, builds the main
// panel for it, runs it modally and discards it. Problems are told to the
// user through the host's messages.
void openExporterPanel();

// The master interface's options callback (an LWError, always none).
const char* exporterOptions(void* instance);
