#pragma once

// What the decoy libzemril-client.so writes on standard error when it is loaded.
#define ZEMRIL_DECOY_MARKER "decoy libzemril-client.so loaded"
