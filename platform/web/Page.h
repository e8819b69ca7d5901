#pragma once

// What the C++ half of the layer asks of the page, whose half (Page.js) makes and keeps the
// elements. Forms and controls are known by the id the page gives them; text goes as UTF-8.
// The page hands the player's input back through project1_click (Native.h).
extern "C" {

int page_form(const char *name, const char *caption, int left, int top, int width, int height,
              const char *fontName, int fontHeight, int italic, int bold);
// kind: a PageControl.
int page_control(int form, int kind);
// colour: 0xRRGGBB, or negative for the page's; tabOrder: -1 for none.
void page_define(int id, const char *name, int left, int top, int width, int height,
                 const char *fontName, int fontHeight, int italic, int bold, int colour,
                 int tabOrder);
void page_caption(int id, const char *text);
// One item a line; bounds: four numbers an item, its left, top, width and height in the group.
void page_items(int id, const char *lines, const int *bounds);
int page_item_index(int id);
void page_set_item_index(int id, int index);
void page_visible(int id, int visible);
void page_window_state(int form, int state);
int page_form_state(int form);
void page_show_form(int form);
void page_close_form(int form);
// Allocated with malloc: the caller frees it.
char *page_title();
// Returns once the box is dismissed: the calling code is suspended meanwhile, and the page goes
// on.
void page_message(const char *text, int error);
void page_end(int code);
}

enum PageControl
{
    PageLabel = 0,
    PageButton = 1,
    PageRadioGroup = 2
};
