// Section menu of the navigator: the left frame opens the sections in mainFrame.
var menuPages = ["cggl.htm", "xsgl.htm", "ckgl.htm", "skfk.htm",
                 "srzc.htm", "zwgl.htm", "fzgn.htm", "xtwh.htm"];
var currentMenu = 0;

function menuOnClick(n) {
    if (currentMenu > 0) {
        var previous = document.getElementById("menu" + currentMenu);
        if (previous) previous.className = "menuCaption1";
    }
    var cell = document.getElementById("menu" + n);
    if (cell) cell.className = "menuCaption1_focus";
    currentMenu = n;
    if (parent && parent.frames["mainFrame"])
        parent.frames["mainFrame"].location.href = menuPages[n - 1];
}

// Dims a picture to 60 % under the mouse.
function changeImageState(image, over) {
    image.style.opacity = over ? "0.6" : "1";
    image.style.filter = over ? "alpha(opacity=60)" : "alpha(opacity=100)";
}

// Stretches the menu background to the window height.
function setFullHeight() {
    var height = window.innerHeight || document.documentElement.clientHeight;
    document.body.style.minHeight = height + "px";
}

document.oncontextmenu = function () { return false; };
