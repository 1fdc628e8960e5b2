#pragma once
// The component kinds of the game's presentation for scene data (drawing only, nothing of the
// game reads them):
//   "BoardTiles": {"sprite": {...}, "color": [r, g, b, a], "sortingOrder": -10,
//                  "follow": "Canvas/GameScreen"}

// Registers them with SceneComponents (done with the puzzle's own kinds).
void RegisterPresentationKinds();
