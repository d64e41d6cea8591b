// Measures the frames page as laid out, and says what is wrong in the body's data-layout.
window.addEventListener('load', function () {
  var problems = [];
  var figures = document.querySelectorAll('figure');
  figures.forEach(function (figure, i) {
    var name = 'frame ' + (i + 1);
    var shot = figure.querySelector('.shot img').getBoundingClientRect();
    var beside = [['caption', figure.querySelector('figcaption')],
                  ['log lines', figure.querySelector('.lines')]];
    beside.forEach(function (part) {
      if (!part[1]) {
        problems.push(name + ': no ' + part[0]);
        return;
      }
      var box = part[1].getBoundingClientRect();
      if (box.left < shot.right || box.top >= shot.bottom) {
        problems.push(name + ': its ' + part[0] + ' not beside it');
      }
      if (box.right > window.innerWidth) {
        problems.push(name + ': its ' + part[0] + ' past the window');
      }
    });
  });
  if (document.documentElement.scrollWidth > window.innerWidth) {
    problems.push('the page is ' + document.documentElement.scrollWidth + ' pixels wide');
  }
  var links = document.querySelectorAll('nav.index a');
  if (links.length !== figures.length) {
    problems.push('the index has ' + links.length + ' links');
  }
  links.forEach(function (a) {
    if (!document.querySelector(a.getAttribute('href') + ' img')) {
      problems.push('the index link ' + a.textContent + ' reaches no frame');
    }
  });
  var overlays = document.querySelectorAll('img.ghosts');
  var shown = function () {
    return Array.prototype.filter.call(overlays, function (img) {
      return getComputedStyle(img).opacity === '1';
    }).length;
  };
  if (shown() !== 0) {
    problems.push('ghosts shown before they are asked for');
  }
  document.getElementById('all-ghosts').click();
  if (shown() !== overlays.length) {
    problems.push('the switch shows ' + shown() + ' of ' + overlays.length + ' ghost overlays');
  }
  document.body.setAttribute('data-layout', problems.length ? problems.join('; ') :
      'ok: ' + figures.length + ' frames, ' + overlays.length + ' with ghosts');
});
