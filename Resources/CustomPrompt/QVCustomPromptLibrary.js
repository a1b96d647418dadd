// The library every custom HTML prompt page sees before its own scripts run: the bridge object
// window.Quavrel and the QVPrivate… functions the prompt window calls by name. Pages are written
// against these names, so none of them may change.

function QVPrivateIsEmpty(value) {
    if (value === undefined || value === null)
        return true;
    if (typeof value === 'string' || value instanceof String)
        return value.length === 0;
    if (typeof value === 'object') {
        for (var key in value) {
            if (Object.prototype.hasOwnProperty.call(value, key))
                return false;
        }
        return true;
    }
    return false;
}

function QVPrivateIsString(value) {
    return typeof value === 'string' || value instanceof String;
}

function QVPrivateStringCaseInsensitiveEquals(a, b) {
    return QVPrivateIsString(a) && QVPrivateIsString(b) && a.toLowerCase() === b.toLowerCase();
}

function QVPrivatePost(message) {
    window.webkit.messageHandlers.Quavrel.postMessage(message);
}

// A synchronous request: the prompt window answers the page's prompt function for it.
function QVPrivatePrompt(command, parameters) {
    var request = parameters || {};
    request.QVPAYLOADQV = 1;
    request.command = command;
    return window.prompt(JSON.stringify(request));
}

// Calls a function the page may define; its errors are the page's own and are ignored.
function QVPrivateCallHook(name) {
    try {
        var hook = window[name];
        if (typeof hook === 'function')
            return hook();
    } catch (error) {
    }
    return undefined;
}

function QVPrivateIsTag(element, tag) {
    return QVPrivateStringCaseInsensitiveEquals(element.tagName, tag);
}

function QVPrivateWriteFields(elements) {
    var values = document.qvvar;
    if (!values)
        return;
    for (var i = 0; i < elements.length; i++) {
        var element = elements[i];
        if (element.hasAttribute('data-qvignore') || element.hasAttribute('data-qvignoreinit'))
            continue;
        var name = element.name;
        if (!QVPrivateIsString(name) || name.length === 0 || !Object.prototype.hasOwnProperty.call(values, name))
            continue;
        var value = values[name];
        if (!QVPrivateIsString(value))
            continue;
        if (QVPrivateIsTag(element, 'input')) {
            var type = element.getAttribute('type') || '';
            if (QVPrivateStringCaseInsensitiveEquals(type, 'checkbox')) {
                element.checked = element.defaultChecked = (value === '1');
            } else if (QVPrivateStringCaseInsensitiveEquals(type, 'radio')) {
                if (element.value.length > 0)
                    element.checked = element.defaultChecked = (value === element.value);
            } else {
                element.value = value;
                element.defaultValue = value;
            }
        } else if (QVPrivateIsTag(element, 'textarea')) {
            element.value = value;
            element.defaultValue = value;
        } else if (QVPrivateIsTag(element, 'select')) {
            var items = value.split(',');
            var first = -1;
            for (var j = 0; j < element.options.length; j++) {
                var option = element.options[j];
                var chosen = items.indexOf(option.value) >= 0;
                option.selected = option.defaultSelected = chosen;
                if (chosen && first < 0)
                    first = j;
            }
            // Setting the index of a multiple select would deselect every other option.
            if (!element.multiple)
                element.selectedIndex = first;
        }
    }
}

function QVPrivateReadFields(elements, fields) {
    for (var i = 0; i < elements.length; i++) {
        var element = elements[i];
        if (element.hasAttribute('data-qvignore'))
            continue;
        var ignoreSubmit = element.getAttribute('data-qvignoresubmit');
        if (ignoreSubmit !== null && ignoreSubmit.length > 0)
            continue;
        var name = element.name;
        if (!QVPrivateIsString(name) || name.length === 0)
            continue;
        if (QVPrivateIsTag(element, 'input')) {
            var type = element.getAttribute('type') || '';
            if (QVPrivateStringCaseInsensitiveEquals(type, 'checkbox')) {
                fields[name] = element.checked ? '1' : '0';
            } else if (QVPrivateStringCaseInsensitiveEquals(type, 'radio')) {
                if (element.checked && element.value.length > 0)
                    fields[name] = element.value;
            } else {
                fields[name] = element.value;
            }
        } else if (QVPrivateIsTag(element, 'textarea')) {
            fields[name] = element.value;
        } else if (QVPrivateIsTag(element, 'select')) {
            if (element.multiple) {
                var chosen = [];
                for (var j = 0; j < element.options.length; j++) {
                    if (element.options[j].selected)
                        chosen.push(element.options[j].value);
                }
                fields[name] = chosen.join(',');
            } else if (element.selectedIndex >= 0) {
                fields[name] = element.options[element.selectedIndex].value;
            }
        }
    }
    return fields;
}

function QVPrivateReadAllFields() {
    var fields = {};
    QVPrivateReadFields(document.getElementsByTagName('input'), fields);
    QVPrivateReadFields(document.getElementsByTagName('textarea'), fields);
    QVPrivateReadFields(document.getElementsByTagName('select'), fields);
    return fields;
}

function QVPrivateBodyAttribute(name) {
    return document.body ? document.body.getAttribute(name) : null;
}

function QVPrivateHasBodyAttribute(name) {
    return document.body ? document.body.hasAttribute(name) : false;
}

function QVPrivateStringOrNothing(value) {
    return QVPrivateIsString(value) ? String(value) : undefined;
}

function QVPrivateSetWindowSize() {
    var windowID = QVPrivateBodyAttribute('data-qvwindowid');
    if (QVPrivateIsEmpty(windowID))
        windowID = QVPrivateStringOrNothing(QVPrivateCallHook('QVWindowID'));
    if (!QVPrivateIsEmpty(windowID))
        QVPrivatePost(['InitialWindowID', windowID]);

    var schemes = QVPrivateBodyAttribute('data-qvhandleschemes');
    if (QVPrivateIsEmpty(schemes))
        schemes = QVPrivateStringOrNothing(QVPrivateCallHook('QVHandleSchemes'));
    if (!QVPrivateIsEmpty(schemes))
        QVPrivatePost(['InitialSetAllowedSchemes', schemes]);

    var size = QVPrivateBodyAttribute('data-qvwindow');
    if (QVPrivateIsEmpty(size)) {
        var names = ['data-qvleft', 'data-qvtop', 'data-qvwidth', 'data-qvheight'];
        var stand = ['WINDOW(Left)', 'WINDOW(Top)', 'WINDOW(Width)', 'WINDOW(Height)'];
        var any = false;
        var parts = [];
        for (var i = 0; i < names.length; i++) {
            if (QVPrivateHasBodyAttribute(names[i])) {
                any = true;
                parts.push(QVPrivateBodyAttribute(names[i]));
            } else {
                parts.push(stand[i]);
            }
        }
        if (any)
            size = parts.join(',');
    }
    if (QVPrivateIsEmpty(size))
        size = QVPrivateStringOrNothing(QVPrivateCallHook('QVWindow'));
    QVPrivatePost(['InitialResizeWindow', size]);
}

function QVPrivateFocusAutofocus(elements) {
    for (var i = 0; i < elements.length; i++) {
        if (elements[i].hasAttribute('autofocus'))
            elements[i].focus();
    }
}

function QVPrivateShowWindow() {
    QVPrivateFocusAutofocus(document.getElementsByTagName('input'));
    QVPrivateFocusAutofocus(document.getElementsByTagName('textarea'));
    QVPrivateFocusAutofocus(document.getElementsByTagName('select'));
    QVPrivateCallHook('QVWindowDidShow');
}

function QVPrivateWillShowWindow() {
    QVPrivateCallHook('QVWillShowWindow');
}

function QVPrivateDidShowWindow() {
    QVPrivateCallHook('QVDidShowWindow');
}

function QVPrivateWillCloseWindow() {
    QVPrivateCallHook('QVWillCloseWindow');
}

window.Quavrel = {
    ResizeWindow: function (value) { QVPrivatePost(['ResizeWindow', value]); },
    Cancel: function (value) { QVPrivatePost(['Cancel', value]); },
    Submit: function (value) { QVPrivatePost(['Submit', value]); },
    Trigger: function (macro, value) { QVPrivatePost(['Trigger', macro, value]); },
    GetVariable: function (variable) {
        return QVPrivatePrompt('GetVariable', { variable: variable });
    },
    SetVariable: function (variable, value) {
        QVPrivatePrompt('SetVariable', { variable: variable, value: value });
    },
    GetDictionary: function (dictionary, key) {
        return QVPrivatePrompt('GetDictionary', { dictionary: dictionary, key: key });
    },
    SetDictionary: function (dictionary, key, value) {
        return QVPrivatePrompt('SetDictionary', { dictionary: dictionary, key: key, value: value });
    },
    ProcessTokens: function (value) { return QVPrivatePrompt('ProcessTokens', { value: value }); },
    Calculate: function (value) { return QVPrivatePrompt('Calculate', { value: value }); },
    ProcessAppleScript: function (script) { return QVPrivatePrompt('ProcessAppleScript', { script: script }); },
    Log: function (value) { return QVPrivatePrompt('Log', { value: value }); }
};
