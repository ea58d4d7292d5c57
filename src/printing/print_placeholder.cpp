// The printing library starts empty; ticket forms and channels live beside this file.
namespace tcpsrv {
int printingLibraryAnchor() { return 0; }
}
