#pragma once
// The program's pictures, drawn at run time, 16 x 16 with a transparent
// background: the tree list (tree, list rows and menus) and the two
// pictures of the bookmark button.

#include <windows.h>

#include "browser/winbase/WinHandles.h"

namespace vsk::browser {

// Indexes of imTreeView.
enum TreePicture : int {
  kPicRegistry = 0,         // a green tree
  kPicKey = 1,              // a blank page
  kPicKeySelected = 2,      // a page with a magnifying glass
  kPicFolder = 3,           // a closed blue folder
  kPicFolderOpen = 4,       // an open blue folder
  kPicChanged = 5,          // a calendar sheet
  kPicText = 6,             // the letters ab
  kPicBinary = 7,           // binary digits
  kPicExit = 8,             // a door
  kPicSearch = 9,           // a magnifying glass
  kPicBookmarkAdd = 10,     // a white bookmark with a pen
  kPicBookmarkRemove = 11,  // a red bookmark
  kPicRefresh = 12,         // a page with green circling arrows
  kPicAbout = 13,           // an information sign
  kPicDeleteKey = 14,       // a key with a red cross
  kPicBlank = 15,           // nothing
  kPicAddValue = 16,        // a blue button with a plus sign
  kPicDeleteValue = 17,     // a blue button with a minus sign
  kTreePictureCount = 18,
};

// imTreeView: the 18 pictures above.
win::UniqueImageList MakeTreePictures();
// imButtons: 0 the add state, 1 the remove state of the bookmark button.
win::UniqueImageList MakeButtonPictures();
// The tool bar's pictures: imButtons 0 and 1, then refresh and search.
win::UniqueImageList MakeToolbarPictures();
// The program's icon (a blue folder), 32 or 16 pixels. The .exe carries
// the same drawing as its icon resource (make-icon.sh).
win::UniqueIcon MakeProgramIcon(int size);

// A menu item's picture drawn by its owner (the item's bitmap is
// HBMMENU_CALLBACK): the size it asks for, and the picture drawn
// transparently at the left of the item's bitmap rectangle, centred in its
// height, embossed when the item is disabled.
constexpr int kMenuPictureWidth = 18;  // 16 and a gap before the text
void DrawMenuPicture(HIMAGELIST list, int index, const DRAWITEMSTRUCT& dis);

}  // namespace vsk::browser
