/* Numbers of the Windows resources, shared by the resource script and the window. */
#pragma once

#define LUMORA_ICON_GROUP 1
#define LUMORA_ICON_32 30001
#define LUMORA_ICON_16 30002
#define LUMORA_STRIP_BITMAP 101
/* The one number Windows looks up the manifest of a program by. */
#define LUMORA_MANIFEST 1
