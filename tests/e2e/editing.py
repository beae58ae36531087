"""The editor in the real window: a folder with one old level, and saving it through the menu."""
from files import EMPTY_ROWS, level_file

OLD_ROWS = ["#" * 24] + EMPTY_ROWS[1:]


def old_level_folder(run):
    """A game folder whose only file is vanha.vrx, "Vanha": a wall along the top."""
    return run.game_folder(files={"vanha.vrx": level_file(OLD_ROWS, "Vanha")})


def save_through_menu(editor, file_name, title, finish=True):
    """From the opened level: the menu, "1", the file name, then the level's name (and ENTER)."""
    editor.wait_expected("the level opened")
    editor.keys("Escape")
    editor.wait_expected("the menu")
    editor.keys("1")
    editor.type(file_name)
    editor.keys("Return")
    editor.type(title)
    if finish:
        editor.keys("Return")
    return level_file(OLD_ROWS, title)
