#pragma once
// String resources of the about box (About.rc).

#define IDS_ABOUT_WEB 2001
#define IDS_ABOUT_MAIL 2002
