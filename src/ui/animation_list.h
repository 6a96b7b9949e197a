// The "Animation List" of the "Animation" tab: one row per sequence. Every
// function receives the panel object as its data.
#pragma once

int animationListCount(void* data);
const char* animationListCell(void* data, int row, int column);
int animationListColumnWidth(void* data, int column);
